-- Rows that must exist before the first start. Every row carries its id and
-- an existing row is left as it is, so running this again changes nothing.
-- The first administrator (usuario 1) is not here: the system ships no
-- default credentials, SchemaInitializer::create_first_admin adds it.

-- The one cash register, closed and empty.
INSERT INTO caja (caja_id, caja_estado, caja_efectivo)
VALUES (1, 'cerrada', 0.00)
ON DUPLICATE KEY UPDATE caja_id = caja_id;

-- setup_completado 0 sends the first login to the setup wizard.
INSERT INTO empresa_config (empresa_config_id, empresa_nombre, empresa_telefono, empresa_email,
    empresa_direccion, empresa_rif, preferencia_tasa, mod_licoreria, mod_panaderia,
    mod_restaurante, setup_completado, db_sync_enabled, db_host, db_user, db_pass, db_name,
    db_port)
VALUES (1, 'POS', '', '', '', '', 'BCV', 0, 0, 0, 0, 0, '', '', '', '', '')
ON DUPLICATE KEY UPDATE empresa_config_id = empresa_config_id;

-- Role 2 is also where a role name missing from this table falls back to.
INSERT INTO rol (rol_id, rol_nombre)
VALUES (1, 'Administrador'), (2, 'Vendedor')
ON DUPLICATE KEY UPDATE rol_id = rol_id;

-- The walk-in client; restaurant orders refer to client 1 unless told otherwise.
INSERT INTO cliente (cliente_id, cliente_nombre, cliente_apellido, cliente_numero_documento,
    cliente_tipo_documento, cliente_telefono, cliente_provincia, cliente_ciudad,
    cliente_direccion, cliente_email, cliente_limite_credito, cliente_estado)
VALUES (1, 'Publico', '', 'V-0', 'V', '', 'N/A', 'N/A', 'N/A', 'N/A', 0.00, 'Activo')
ON DUPLICATE KEY UPDATE cliente_id = cliente_id;

-- Cash in dollars and in bolívares; the others are paid into the shop's
-- bank account in bolívares.
INSERT INTO metodo_pago (metodo_pago_id, metodo_pago_nombre, metodo_pago_referencia,
    metodo_pago_activo, metodo_pago_moneda, metodo_pago_efectivo)
VALUES (1, 'Efectivo', 0, 1, 'USD', 1), (2, 'Pago Móvil', 1, 1, 'Bs', 0),
    (3, 'Transferencia', 1, 1, 'Bs', 0), (4, 'Punto de Venta', 1, 1, 'Bs', 0),
    (5, 'Efectivo Bs', 0, 1, 'Bs', 1)
ON DUPLICATE KEY UPDATE metodo_pago_id = metodo_pago_id;
