"""The module's names by area, for help(pinwork)."""

AREAS = {
    "Board identity": """
        Get_CPU_INFO_Init board_query target_is_arm board_supported board_has_mmap
        board_has_sysfs_gpio board_has_threads peripheral_base_page rpi_snr rpi_hw
        rpi_proc rpi_mips rpi_features rpi_rev rpi_freq rpi_revnum rpi_hdrrev
        rpi_hdrpins rpi_status_led rpi_model rpi_soc rpi_memory_mb rpi_i2c_bus""",
    "Log": """
        t_ErrorLevel LOG_Line LOG_Write LOG_Lines LOG_Prefix LOG_LevelTag LOG_GetLevel
        LOG_SaveLevel LOG_SetLevel LOG_RestoreLevel""",
    "Text and numbers": """
        Select_Item Item_Count Num2Str UNum2Str Num2Hex Bytes2Hex Num2Dec2 Bool2Bin
        Bool2LVL Bool2Str Str2UNum Str2Num FixWidth Upper Lower CharPrintable
        StrPrintable FilterChars XORChecksum TimeSign MillisBetween""",
    "Time": """
        wait_milliseconds wait_microseconds wait_nanoseconds get_microseconds
        deadline_set deadline_reached now_local now_utc tz_init tz_text tz_minutes""",
    "GPIO pins": """
        t_port_dir t_port_flags t_fsel_rp1 gpio_write_pin gpio_read_pin gpio_get_FSEL
        gpio_set_INPUT gpio_set_OUTPUT gpio_set_ALT gpio_set_PINMODE gpio_set_regbit
        gpio_set_PULLUPORDOWN gpio_set_PULLUP gpio_set_PULLDOWN gpio_set_edge_rising
        gpio_set_edge_falling hdrpin_write hdrpin_read LED_Status""",
    "GPIO descriptors": """
        GPIO_struct_t PWM_struct_t GPIO_SetStruct GPIO_DefaultStruct GPIO_Setup
        GPIO_Switch""",
    "Header and function tables": """
        hdrpin_to_gpio_rev hdrpin_to_gpio gpio_to_hdrpin_rev gpio_to_hdrpin
        gpio_alt_name gpio_fsel_to_alt gpio_mode_text hdrpin_info""",
    "Registers": """
        rpi_mmap_init rpi_mmap_close valid_gpio_regidx valid_pwm_regidx
        valid_clk_regidx gpio_reg_read gpio_reg_write pwm_reg_read pwm_reg_write
        clk_reg_read clk_reg_write gpio_reg_locate gpio_reg_index gpio_fsel_mask
        gpio_reg_name gpio_reg_line pwm_reg_name pwm_reg_line""",
    "Printouts (to sys.stdout)": """
        show_reg_ruler GPIO_show_regs pwm_show_regs clk_show_regs hdrpin_show
        GPIO_ShowStruct rpi_show_info rpi_show_all ShowStringList i2c_show_answer
        pfio_show_regs RFM22B_ShowChipType ptmx_show_received""",
    "PWM and servos": """
        pwm_Setup pwm_Stop pwm_SetStruct pwm_DefaultStruct pwm_CalcDutyCycle
        pwm_LimitValue pwm_Write pwm_SetClock pwm_SetFrequency SERVO_struct_t
        SERVO_SetLimits SERVO_Setup SERVO_Write""",
    "Interrupts": """
        isr_t t_int_edge t_int_bias t_int_via t_thread_output gpio_set_int
        gpio_set_int_with gpio_int_last_edge set_thread_output gpio_int_enable
        gpio_int_disable gpio_int_release gpio_int_active gpio_sysfs_write
        gpio_create_int_script pinwork_Dummy_INT""",
    "I2C": """
        databuf_t i2c_init_entry i2c_init i2c_close_entry i2c_close i2c_start
        i2c_bus_read i2c_bus_write i2c_string_read i2c_string_write i2c_show_struct
        i2c_show_data""",
    "SPI": """
        SPI_Device_Info_t spi_dev_settings spi_ioc_codes_init SPI_Dev_Init SPI_Bus_Init
        spi_dev_init_all spi_bus_init_all spi_bus_close_all SPI_Bus_Close SPI_SetMode
        spi_transfer SPI_write SPI_read spi_reg_write spi_reg_read SPI_BurstWriteBuffer
        SPI_BurstReadBuffer SPI_StartBurst spi_buf_next_byte spi_buf_clear
        spi_buf_bytes SPI_Show_Dev""",
    "Rotary encoders": """
        ENC_TableInit ENC_RotEncInit ENC_RotEncInitNoSwitch ENC_GetVal ENC_GetCounter
        ENC_GetSwitch ENC_GetFraction ENC_Terminate ENC_TerminateAll""",
    "Morse and remote power sockets": """
        MORSE_Speed MORSE_Send T_PowerSwitch BB_OOK_PIN BB_BitBang BB_SendCode
        BB_SetPin BB_GetPin BB_InitPin""",
    "PID controller": """
        PID_Struct_t PID_Reset PID_Init PID_SetIntReset PID_SetDifSuppress PID_Calc""",
    "Digital I/O board": """
        pfio_spi_read pfio_spi_write pfio_init pfio_read_input pfio_read_output
        pfio_write_output digital_write digital_read pfio_set_bit pfio_get_INPUT
        pfio_get_OUTPUT pfio_RELAY pfio_OUTPUT pfio_button""",
    "Self-tests (print to the process's standard output)": """
        selftest_stop selftest_stop_requested mmap_speed_test GPIO_Toggle_Test
        GPIO_Toggle_Test_LED GPIO_PIN_TOGGLE_TEST GPIO_PWM_Test GPIO_PWM_Test_All
        GPIO_Test GPIO_Test_All SERVO_Test gpio_int_test_loop gpio_int_test i2c_test
        ENC_Test MORSE_Test ELRO_TEST PID_Test2 pfio_test_input pfio_test_output
        pfio_test_relay pfio_test_led pfio_test""",
    "Simulated board (pinwork.sim)": """
        sim.Edge sim.active sim.board_names sim.restart sim.set_missing sim.set_input
        sim.release_input sim.connect sim.disconnect sim.wire_conflicts
        sim.level_reads sim.pin_level sim.pin_function sim.pin_pull sim.edges
        sim.clear_edges sim.set_sysfs_gpio_base sim.sysfs_gpio_base
        sim.sysfs_gpio_writes sim.clear_sysfs_gpio_writes sim.i2c_registers
        sim.i2c_set_registers sim.piface_attach sim.piface_set_inputs
        sim.piface_register""",
}


def sections():
    """The areas as docstring sections: a title, then its names indented."""
    return "\n\n".join(
        f"{title}\n    " + "\n    ".join(line.strip() for line in names.strip().splitlines())
        for title, names in AREAS.items()
    )
